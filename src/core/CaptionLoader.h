#pragma once

#include "core/ErrorGuard.h"
#include "core/LanguageTexts.h"

#include <QString>
#include <exception>
#include <functional>

namespace station {

// Puts the language database's texts on a window's controls. A look-up that
// fails or finds no text leaves the designed caption and the next control is
// captioned all the same; the first failure is kept for the window to log
// once (without a database every look-up fails, and one line says it all).
class CaptionLoader {
public:
    // Holds the language connection open until the loader goes.
    explicit CaptionLoader(LanguageTexts& texts) : texts_(texts), batch_(texts) {}

    using Setter = std::function<void(const QString&)>;
    void component(const QString& key, const Setter& set);
    void title(const QString& key, const Setter& set);
    // A component text itself; empty when there is none.
    QString componentText(const QString& key);

    bool failed() const { return bool(firstFailure_); }
    // Logs the first failure under the guard's source, if there was one.
    void logFirstFailure(ErrorGuard& guard) const;

private:
    LanguageTexts& texts_;
    LanguageTexts::Batch batch_;
    std::exception_ptr firstFailure_;
};

}  // namespace station
