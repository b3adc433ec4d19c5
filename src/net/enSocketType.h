#pragma once

#include <cstdint>

namespace lumbera {

// Kinds of server connection. They travel through the shell as plain 32-bit integers.
enum enSocketType : int32_t {
    SocketType_Login = 0,
    SocketType_Room = 1,
    SocketType_Horn = 2,
    SocketType_Bank = 3,
    SocketType_Task = 4,
    // A failing connection of this type is dropped without replacement or error report.
    SocketType_Short = 5,
    // The number of socket types; not a connection.
    SocketType_Count = 6,
};

} // namespace lumbera
