// Wrong: squareOf gives the right squares, but as a function template: a function for each type
// it is called with, whose parameters the tests cannot read.
// The kinds test says: Your file defines no function squareOf that the tests can call
// The results test says: Your file defines no function squareOf that the tests can call
template <typename Number> Number squareOf(Number number)
{
    return number * number;
}
