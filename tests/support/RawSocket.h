#pragma once
// Plain sockets on the server at 127.0.0.1, for the tests and benchmarks that speak to it as a
// hostile or careless client would: half-sent headers, idle connections, floods.

#include <string>

// A socket on the server, or -1; reads give up after 60 s, so a fault cannot hang the caller.
int ConnectLoopback(int port);
// Sends all of bytes; false when the server has closed or refused them.
bool SendAll(int fd, const std::string& bytes);
