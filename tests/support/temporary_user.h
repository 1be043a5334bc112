#pragma once
// A user of this machine made for one test and removed with the object (useradd and userdel,
// which need root), and ways to act as that user in a child process.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

class TemporaryUser {
  public:
    TemporaryUser() = default;
    TemporaryUser(const TemporaryUser&) = delete;
    TemporaryUser& operator=(const TemporaryUser&) = delete;
    ~TemporaryUser();

    // Adds a user with a group of its own, named after role and unique on this machine: empty,
    // or why it could not be made.
    std::string Create(std::string_view role);

    const std::string& Name() const { return m_name; }
    uid_t Uid() const { return m_uid; }
    gid_t Gid() const { return m_gid; }

  private:
    std::string m_name;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

// Drops this process to the user for good: its group alone, no supplementary groups.
bool BecomeUser(const TemporaryUser& user);

// Runs action as the user in a child process; returns 0, or the errno that action returned
// (-1 when the child could not become the user).
int AsUser(const TemporaryUser& user, const std::function<int()>& action);
