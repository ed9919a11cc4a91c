// Wrong: squareOf gives the right squares, but as a function template: a function for each type
// it is called with, whose parameters the tests cannot read.
// The kinds test says: squareOf stands for more than one function
template <typename Number> Number squareOf(Number number)
{
    return number * number;
}
