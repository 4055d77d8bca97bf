// Sets an environment variable for the life of a test and puts the old value back.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace velmora::test {

#ifdef _WIN32
// The C runtime's environment; an empty value removes the variable.
inline void SetEnv(const char* Name, const char* Value) { _putenv_s(Name, Value ? Value : ""); }
inline void ResetTimeZone() { _tzset(); }
#else
inline void SetEnv(const char* Name, const char* Value) {
    if (Value)
        setenv(Name, Value, 1);
    else
        unsetenv(Name);
}
inline void ResetTimeZone() { tzset(); }
#endif

class TEnvGuard {
public:
    TEnvGuard(const char* Name, const char* Value) : FName(Name) {
        if (const char* old = std::getenv(Name)) FOld = old;
        SetEnv(Name, Value);
        ResetTimeZone();
    }
    ~TEnvGuard() {
        SetEnv(FName.c_str(), FOld ? FOld->c_str() : nullptr);
        ResetTimeZone();
    }
    TEnvGuard(const TEnvGuard&) = delete;
    TEnvGuard& operator=(const TEnvGuard&) = delete;

private:
    std::string FName;
    std::optional<std::string> FOld;
};

// 5 March 2024, 12:00 UTC: the date of the expected units.
inline constexpr const char* kFixedEpoch = "1709640000";

}  // namespace velmora::test
