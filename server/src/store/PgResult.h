#pragma once
// The rows or the outcome of one PostgreSQL statement, read as text; owns the libpq result.
// DEPENDENCIES: libpq.

#include <cstdint>
#include <string>

struct pg_result;

class CPgResult {
public:
    explicit CPgResult(pg_result* result) : result_(result) {}
    ~CPgResult();
    CPgResult(CPgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    CPgResult(const CPgResult&) = delete;
    CPgResult& operator=(const CPgResult&) = delete;
    CPgResult& operator=(CPgResult&&) = delete;

    bool Ok() const;  // the statement ran (with or without rows)
    int Rows() const;
    long Changed() const;  // rows an INSERT, UPDATE or DELETE touched
    bool IsNull(int row, int column) const;
    std::int64_t Int(int row, int column) const;
    double Real(int row, int column) const;
    std::string Text(int row, int column) const;
    std::string ErrorCode() const;  // SQLSTATE, empty on success

private:
    pg_result* result_;
};
