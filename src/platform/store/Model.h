#pragma once

#include "platform/store/EntityDescription.h"

#include <QString>

#include <functional>
#include <string_view>
#include <vector>

namespace platform::store {

class MigrationDatabase;

// One forward migration step: brings a store from version toVersion - 1 to toVersion. It runs
// inside the migration's transaction after the tables and columns of the current model were
// added, so it may fill new columns from old ones.
struct MigrationStep
{
    int toVersion = 0;
    std::function<void(MigrationDatabase &)> run;
};

// A model: its family name (stores of another family are refused), its version (stored as the
// store's user_version), its entities and the migration steps from older versions.
// Building a Model resolves relationship targets and inverses and checks them; a malformed
// model stops the program, since it is a programming error.
class Model
{
public:
    Model(QString name, int version, std::vector<const EntityDescription *> entities,
          std::vector<MigrationStep> migrations = {});

    const QString &name() const { return m_name; }
    int version() const { return m_version; }
    const std::vector<const EntityDescription *> &entities() const { return m_entities; }
    // The roots of the entity hierarchies, one table each, in table-index order.
    const std::vector<const EntityDescription *> &tables() const { return m_tables; }
    const std::vector<MigrationStep> &migrations() const { return m_migrations; }
    const EntityDescription *entity(std::string_view name) const;
    // Every entity of the hierarchy below and including `root`.
    std::vector<const EntityDescription *> hierarchy(const EntityDescription &root) const;

private:
    void resolve();

    QString m_name;
    int m_version;
    std::vector<const EntityDescription *> m_entities;
    std::vector<const EntityDescription *> m_tables;
    std::vector<MigrationStep> m_migrations;
};

} // namespace platform::store
