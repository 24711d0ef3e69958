// Compiled only to build the test and benchmark programs' shared precompiled headers.
