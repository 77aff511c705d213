// PostgreSQL's client library, loaded when a run first talks to a server
// (common/lazy_library.h): libpq and what it brings along (TLS, Kerberos,
// LDAP) take more work to load and start than the whole rest of the tool,
// and most runs never reach a server.
#include <libpq-fe.h>

#include "common/lazy_library.h"

namespace {
// Named arrays, since a string literal cannot be a template argument.
constexpr char kLibrary[] = "libpq.so.5", kPackage[] = "libpq5";
// `Ours` is the address of the calling function below, which gives the library's function its
// signature. The name is a separate string that the compiler cannot check against it: a wrong one
// would call another function through this signature.
template <auto Ours> auto theirs(const char* name) { return vel::lazyFunction<Ours, kLibrary, kPackage>(name); }
}  // namespace

extern "C" {

// These definitions carry the names libpq-fe.h declares, so callers use the header as usual and
// arguments pass through unchanged. With C linkage, a parameter list that differs from the
// header's does not compile.
PGconn* PQconnectdb(const char* conninfo) { return theirs<&PQconnectdb>("PQconnectdb")(conninfo); }
ConnStatusType PQstatus(const PGconn* conn) { return theirs<&PQstatus>("PQstatus")(conn); }
char* PQerrorMessage(const PGconn* conn) { return theirs<&PQerrorMessage>("PQerrorMessage")(conn); }
void PQfinish(PGconn* conn) { theirs<&PQfinish>("PQfinish")(conn); }
int PQsetClientEncoding(PGconn* conn, const char* encoding) {
    return theirs<&PQsetClientEncoding>("PQsetClientEncoding")(conn, encoding);
}
PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg) {
    return theirs<&PQconninfoParse>("PQconninfoParse")(conninfo, errmsg);
}
void PQconninfoFree(PQconninfoOption* connOptions) { theirs<&PQconninfoFree>("PQconninfoFree")(connOptions); }
// Memory libpq allocates goes back through libpq, such as the text PQconninfoParse leaves in
// `errmsg`.
void PQfreemem(void* ptr) { theirs<&PQfreemem>("PQfreemem")(ptr); }
PGresult* PQexec(PGconn* conn, const char* query) { return theirs<&PQexec>("PQexec")(conn, query); }
PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                       int resultFormat) {
    return theirs<&PQexecParams>("PQexecParams")(conn, command, nParams, paramTypes, paramValues, paramLengths,
                                                 paramFormats, resultFormat);
}
PGresult* PQgetResult(PGconn* conn) { return theirs<&PQgetResult>("PQgetResult")(conn); }
ExecStatusType PQresultStatus(const PGresult* res) { return theirs<&PQresultStatus>("PQresultStatus")(res); }
// The text belongs to `res` and is gone after PQclear.
char* PQgetvalue(const PGresult* res, int tup_num, int field_num) {
    return theirs<&PQgetvalue>("PQgetvalue")(res, tup_num, field_num);
}
char* PQcmdTuples(PGresult* res) { return theirs<&PQcmdTuples>("PQcmdTuples")(res); }
void PQclear(PGresult* res) { theirs<&PQclear>("PQclear")(res); }
int PQputCopyData(PGconn* conn, const char* buffer, int nbytes) {
    return theirs<&PQputCopyData>("PQputCopyData")(conn, buffer, nbytes);
}
// A null `errormsg` ends the copy normally; a text makes it fail. The server's verdict comes
// through PQgetResult.
int PQputCopyEnd(PGconn* conn, const char* errormsg) { return theirs<&PQputCopyEnd>("PQputCopyEnd")(conn, errormsg); }

}  // extern "C"
