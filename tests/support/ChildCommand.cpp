#include "ChildCommand.h"

#include <unistd.h>

extern char** environ;

CChildCommand::CChildCommand(std::vector<std::string> args) : args_(std::move(args)) {
    for (auto& a : args_)
        argv_.push_back(a.data());
    argv_.push_back(nullptr);
}

void CChildCommand::SetEnv(const std::string& name, const std::string& value) {
    if (env_.empty())
        for (char** e = environ; *e; ++e)
            env_.emplace_back(*e);
    const std::string prefix = name + "=";
    bool replaced = false;
    for (auto& e : env_)
        if (e.compare(0, prefix.size(), prefix) == 0) {
            e = prefix + value;
            replaced = true;
        }
    if (!replaced) env_.push_back(prefix + value);
    envp_.clear();
    for (auto& e : env_)
        envp_.push_back(e.data());
    envp_.push_back(nullptr);
}

void CChildCommand::Exec() const {
    execve(argv_[0], argv_.data(), env_.empty() ? environ : envp_.data());
    _exit(127);
}
