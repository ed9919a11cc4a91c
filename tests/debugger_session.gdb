# The lesson's debugger session, with the checks that make it a test:
#   gdb -batch -nx -x tests/debugger_session.gdb build/dev/square_demo
# Any failed command (a breakpoint not hit, a variable not found) ends it with status 1.

set pagination off
set confirm off
# A process that the program starts stays under gdb, stopped, and is killed when gdb ends,
# rather than running on after the test.
set detach-on-fork off

break squareByVal
break squareByRef
run
print &number
set $number = &number
up
print &x
if $number == &x
  echo \nFAILED: &number is &x. squareByVal got main's x itself, not a copy of it:\n
  echo its parameter has become a reference (std::int32_t &number).\n
  quit 1
end
continue
print &numberRef
set $numberRef = &numberRef
up
print &z
if $numberRef != &z
  echo \nFAILED: &numberRef is not &z. squareByRef got a copy of main's z, not z itself:\n
  echo its parameter is no longer a reference (std::int32_t &numberRef).\n
  quit 1
end
continue
if $_isvoid($_exitcode)
  echo \nFAILED: square_demo did not run to its end normally under gdb.\n
  quit 1
end
if $_exitcode != 0
  printf "\nFAILED: square_demo ended with exit status %d, not 0.\n", $_exitcode
  quit 1
end
echo \nPASSED: &numberRef is &z, &number is not &x, and square_demo exited normally.\n
