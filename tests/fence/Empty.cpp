// The fence tests compile this with one layer's include path and headers forced in before it
// (-include): a header of the layer itself must be found, one of a layer it does not link must
// not, and an SDL, SQLite or curl header must stop the compiler.
