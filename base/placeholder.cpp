// The library needs at least one unit until its pieces land.
