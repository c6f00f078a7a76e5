// The exchange tests drive the real dialogs, progress windows and import window, as the
// application does once it has installed them at launch.
#include "exchange/ExchangeDialogs.h"

#include <gtest/gtest.h>

namespace {

class ExchangeDialogsInstalled : public testing::Environment
{
public:
    void SetUp() override { m_previous = ExchangeDialogs::install(); }
    void TearDown() override { ExchangePresenter::install(std::move(m_previous)); }

private:
    std::unique_ptr<ExchangePresenter> m_previous;
};

[[maybe_unused]] testing::Environment *const exchangeDialogsInstalled
        = testing::AddGlobalTestEnvironment(new ExchangeDialogsInstalled);

} // namespace
