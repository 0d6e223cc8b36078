// What a call that can fail gives back: its value, or the reason it has
// none, in words a message to the user can quote. Used by the machine's own
// C++ code, the Notepad stand-in and the host; the functions that mirror
// Windows keep its return codes, and the runtime its run-time errors.
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace win32 {

// The reason a call failed; a Result of any type is made from it.
struct Failure {
    std::string reason;
};

template <typename T>
class [[nodiscard]] Result {
public:
    template <typename U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Result> &&
             !std::is_same_v<std::remove_cvref_t<U>, Failure>) Result(U&& value)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.reason)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Reading the value of a failure, or the reason of a success, is a
    // mistake of the caller's: it throws std::logic_error rather than read
    // what is not there.
    T& value() & { return checked(*this); }
    const T& value() const& { return checked(*this); }
    T&& value() && { return std::move(checked(*this)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const {
        if (ok()) throw std::logic_error("the reason of a call that did not fail was asked for");
        return std::get<1>(state_);
    }

private:
    template <typename Self>
    static auto& checked(Self& self) {
        if (!self.ok())
            throw std::logic_error("the value of a call that failed was asked for: " + std::get<1>(self.state_));
        return std::get<0>(self.state_);
    }

    std::variant<T, std::string> state_;
};

// For calls that give nothing back but may fail; `return {};` is success.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failed_(true), reason_(std::move(failure.reason)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }

    const std::string& error() const {
        if (ok()) throw std::logic_error("the reason of a call that did not fail was asked for");
        return reason_;
    }

private:
    bool failed_ = false;
    std::string reason_;
};

}  // namespace win32
