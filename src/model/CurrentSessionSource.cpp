/*
 * Reaches the current session through one process-wide reader, built at first use; the answer can
 * be null, so callers must check it.
 */
#include "model/CurrentSessionSource.h"

#include <utility>

namespace {

CurrentSessionSource::Reader &installedSessionReader()
{
    static CurrentSessionSource::Reader reader;
    return reader;
}

} // namespace

Session *CurrentSessionSource::currentSession()
{
    const Reader &reader = installedSessionReader();
    return reader ? reader() : nullptr;
}

CurrentSessionSource::Reader CurrentSessionSource::install(Reader reader)
{
    return std::exchange(installedSessionReader(), std::move(reader));
}
