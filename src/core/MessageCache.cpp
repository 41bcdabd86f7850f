/*
 * Copies messages 1 to Count into an array while one Batch holds the connection, then answers by
 * number from the array alone.
 */
#include "core/MessageCache.h"

#include "core/LanguageTexts.h"

namespace station {

bool MessageCache::fill(LanguageTexts& texts)
{
    LanguageTexts::Batch batch(texts);
    const bool opened = texts.isOpen();
    for (int n = 1; n <= Count; ++n)
        texts_[n - 1] = texts.MessageText(n);
    return opened;
}

QString MessageCache::text(int number) const
{
    if (number < 1 || number > Count)
        return QString();
    return texts_[number - 1];
}

}  // namespace station
