#pragma once

#include <memory>

namespace platform::store {
class Context;
}
class CoreDataManager;

// The data interface over one context. DataProvider::shared() works on the main context; it
// stays empty until the application sets it at launch, right after building the store.
class DataProvider
{
public:
    explicit DataProvider(platform::store::Context &context,
                          CoreDataManager *coreDataManager = nullptr);

    static DataProvider *shared();
    // Makes `provider` the shared one (nullptr empties the slot); returns the previous one.
    static std::unique_ptr<DataProvider> setShared(std::unique_ptr<DataProvider> provider);

    platform::store::Context &context() const { return *m_context; }
    // The manager whose saveChanges keeps what changed; none for an edit form's provider.
    CoreDataManager *coreDataManager() const { return m_coreDataManager; }

private:
    platform::store::Context *m_context;
    CoreDataManager *m_coreDataManager;
};
