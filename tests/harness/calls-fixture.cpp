// calls-fixture.cpp - a library that calls one of its own functions, built
// twice for the tests: as libraries are usually linked, where that call
// goes through the library's PLT, and with -Bsymbolic-functions, where the
// linker binds it inside the library.

extern "C" __attribute__((noinline)) int examplesFixtureCallee(int x) { return x + 1; }

extern "C" int examplesFixtureCaller(int x) { return examplesFixtureCallee(x) * 2; }
