# The transcript's numbers come from the variables: with x and z set to 3 and 5 in the debugger
# before the first output, the program must print 3, 9, 3, 5 and 25. A number written into a
# literal, or inserted as a constant in place of x or z, still prints 2 or 4 here.
#   gdb -batch -nx -x tests/debugger_values.gdb build/dev/square_demo
# Its test passes only on what the program printed, and on the PASSED line below.

set pagination off
set confirm off
# A process that the program starts stays under gdb, stopped, and is killed when gdb ends.
set detach-on-fork off

break main
run
# main begins by setting x, then z: after those two lines, before the first output.
next
next
if x != 2 || z != 4
  echo \nFAILED: main does not begin by setting x to 2 and z to 4.\n
  quit 1
end
set var x = 3
set var z = 5
continue
if $_isvoid($_exitcode)
  echo \nFAILED: square_demo did not run to its end normally under gdb.\n
  quit 1
end
if $_exitcode != 0
  printf "\nFAILED: square_demo ended with exit status %d, not 0.\n", $_exitcode
  quit 1
end
echo \nPASSED: square_demo ran to its end with x set to 3 and z to 5.\n
