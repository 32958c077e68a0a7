#pragma once
// The framework's silent abort: thrown to abandon the current user action
// without a message. The application's event loop swallows it.

#include <exception>

namespace notella
{

class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "silent abort"; }
};

} // namespace notella
