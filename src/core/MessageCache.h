#pragma once

#include <QString>
#include <array>

namespace station {

class LanguageTexts;

// Messages 1 to 67 in the language of this run, read once at program entry so
// that a message box never waits for the language database. Higher numbers
// are read directly when they are needed.
class MessageCache {
public:
    static constexpr int Count = 67;

    // Reads every message with the connection held open for the whole batch.
    // Returns false when the language database could not be opened; the
    // messages are then empty.
    bool fill(LanguageTexts& texts);
    // Message n for 1..Count; "" for any other number.
    QString text(int number) const;

private:
    std::array<QString, Count> texts_;
};

}  // namespace station
