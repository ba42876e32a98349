#pragma once

#include <QString>
#include <QStringList>

// A server's address as the user gives it (libpq's URI, "postgresql://user:password@host/db"),
// read without any URL parser's consent: a password is found and left out also in an address
// that is written wrongly (a port out of range, a host without its "]", a bad %-sequence).
namespace ServerAddress {

// The address with the password left out (after "user:" and as a "password=" parameter).
QString withoutPassword(const QString& address);

// The passwords an address holds, as written and as they read with %-sequences decoded.
QStringList passwordsIn(const QString& address);

// A text that may quote the address (libpq's words about it), with every part that shows a
// password of the address left out.
QString withoutPasswordsOf(const QString& address, const QString& text);

} // namespace ServerAddress
