/*
 * Owns one libpq result, cleared on destruction, and turns its text cells into C++ values on each
 * call.
 */
#include "store/PgResult.h"

#include <libpq-fe.h>

#include <cstdlib>

CPgResult::~CPgResult() {
    if (result_) PQclear(result_);
}

bool CPgResult::Ok() const {
    const ExecStatusType status = PQresultStatus(result_);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

int CPgResult::Rows() const {
    return PQntuples(result_);
}

long CPgResult::Changed() const {
    // Statements that report no row count give an empty text, which reads as 0.
    return std::atol(PQcmdTuples(result_));
}

bool CPgResult::IsNull(int row, int column) const {
    return PQgetisnull(result_, row, column) != 0;
}

std::int64_t CPgResult::Int(int row, int column) const {
    // A null cell comes as an empty text and reads as 0; only IsNull tells it from a real 0.
    const char* text = PQgetvalue(result_, row, column);
    // Booleans come as "t" or "f".
    if (text[0] == 't') return 1;
    if (text[0] == 'f') return 0;
    return std::strtoll(text, nullptr, 10);
}

double CPgResult::Real(int row, int column) const {
    return std::strtod(PQgetvalue(result_, row, column), nullptr);
}

std::string CPgResult::Text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

std::string CPgResult::ErrorCode() const {
    const char* code = PQresultErrorField(result_, PG_DIAG_SQLSTATE);
    // A result without an error has no such field.
    return code ? code : "";
}
