/*
 * Looks up captions, swallowing component-text failures and keeping the first for logging.
 */
#include "core/CaptionLoader.h"

namespace station {

QString CaptionLoader::componentText(const QString& key)
{
    try {
        return texts_.ComponentText(key);
    } catch (...) {
        // Later failures are dropped, as the first already tells the cause.
        if (!firstFailure_)
            firstFailure_ = std::current_exception();
        return {};
    }
}

void CaptionLoader::component(const QString& key, const Setter& set)
{
    const QString text = componentText(key);
    if (!text.isEmpty())
        set(text);
}

void CaptionLoader::title(const QString& key, const Setter& set)
{
    // Title look-ups are not caught here, so their failures reach the caller.
    const QString text = texts_.TitleText(key);
    if (!text.isEmpty())
        set(text);
}

void CaptionLoader::logFirstFailure(ErrorGuard& guard) const
{
    if (firstFailure_)
        guard.step([&] { std::rethrow_exception(firstFailure_); });
}

}  // namespace station
