#pragma once

// RapidJSON's SAX reader, for every unit that reads JSON text.

// RapidJSON 1.1.0's stack adds to its still null pointer before its first allocation (fixed upstream); keep
// clang's sanitizer from stopping on that in every parse.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/reader.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif
