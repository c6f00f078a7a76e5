#include "model/DataProvider.h"

namespace {

std::unique_ptr<DataProvider> &sharedInstance()
{
    static std::unique_ptr<DataProvider> instance;
    return instance;
}

} // namespace

DataProvider::DataProvider(platform::store::Context &context, CoreDataManager *coreDataManager)
    : m_context(&context), m_coreDataManager(coreDataManager)
{ }

DataProvider *DataProvider::shared()
{
    return sharedInstance().get();
}

std::unique_ptr<DataProvider> DataProvider::setShared(std::unique_ptr<DataProvider> provider)
{
    std::unique_ptr<DataProvider> previous = std::move(sharedInstance());
    sharedInstance() = std::move(provider);
    return previous;
}
