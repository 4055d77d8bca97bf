// Sets an environment variable for the life of a test and puts the old value back.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace velmora::test {

class TEnvGuard {
public:
    TEnvGuard(const char* Name, const char* Value) : FName(Name) {
        if (const char* old = std::getenv(Name)) FOld = old;
        if (Value)
            setenv(Name, Value, 1);
        else
            unsetenv(Name);
        tzset();
    }
    ~TEnvGuard() {
        if (FOld)
            setenv(FName.c_str(), FOld->c_str(), 1);
        else
            unsetenv(FName.c_str());
        tzset();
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
