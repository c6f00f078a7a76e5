/*
 * Gives values of different types one order: rank picks the group (nil 0, numbers 1, strings 2),
 * and only values of the same group are compared by content.
 */
#include "platform/store/Value.h"

namespace platform::store {

namespace {

int rank(const Value &v)
{
    if (std::holds_alternative<std::monostate>(v))
        return 0;
    if (std::holds_alternative<QString>(v))
        return 2;
    return 1;
}

} // namespace

double numberOf(const Value &v)
{
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return double(*i);
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    if (const auto *b = std::get_if<bool>(&v))
        return *b ? 1.0 : 0.0;
    if (const auto *t = std::get_if<Date>(&v))
        return t->secondsSince1970();
    return 0.0;
}

int compareValues(const Value &a, const Value &b)
{
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 0)
        return 0;
    if (ra == 2) {
        const int c = std::get<QString>(a).compare(std::get<QString>(b));
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Two integers are compared as integers, since a double cannot tell 9007199254740993 from
    // 9007199254740992.
    const auto *ia = std::get_if<std::int64_t>(&a);
    const auto *ib = std::get_if<std::int64_t>(&b);
    if (ia && ib)
        return *ia < *ib ? -1 : *ia > *ib ? 1 : 0;
    // Other numeric pairs meet as doubles: true against the integer 1 gives 0, against 2.5 it
    // gives -1.
    const double x = numberOf(a);
    const double y = numberOf(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace platform::store
