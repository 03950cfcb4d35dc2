// Environment variables set or unset for the lifetime of one object; the
// earlier values come back when it goes out of scope.
#ifndef CORVANE_TESTS_SUPPORT_SCOPED_ENV_H
#define CORVANE_TESTS_SUPPORT_SCOPED_ENV_H

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

class scoped_env {
 public:
  scoped_env() = default;
  ~scoped_env() {
    for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
      if (saved->value)
        ::setenv(saved->name.c_str(), saved->value->c_str(), 1);
      else
        ::unsetenv(saved->name.c_str());
    }
  }
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;

  void set(const std::string& name, const std::string& value) {
    save(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }

  void unset(const std::string& name) {
    save(name);
    ::unsetenv(name.c_str());
  }

 private:
  struct saved_variable {
    std::string name;
    std::optional<std::string> value;
  };

  void save(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
  }

  std::vector<saved_variable> saved_;
};

#endif
