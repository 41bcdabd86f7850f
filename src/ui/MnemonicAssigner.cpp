#include "ui/MnemonicAssigner.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace station {

namespace {
// The caption without mnemonic marks; "&&" (a shown ampersand) stays.
QString withoutMarks(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
                out += QStringLiteral("&&");
                ++i;
            }
            continue;
        }
        out += caption.at(i);
    }
    return out;
}

// Marks the first character that passes the test and is not used yet.
bool markFirst(QString& text, QSet<QChar>& used, const std::function<bool(qsizetype)>& eligible)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            ++i;  // "&&": a shown ampersand, never a mnemonic
            continue;
        }
        if (!c.isLetterOrNumber() || used.contains(c.toLower()) || !eligible(i))
            continue;
        used.insert(c.toLower());
        text.insert(i, QLatin1Char('&'));
        return true;
    }
    return false;
}
}  // namespace

QChar MnemonicAssigner::mnemonicOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption.at(i + 1).isLetterOrNumber() ? caption.at(i + 1).toLower() : QChar();
    }
    return {};
}

QStringList MnemonicAssigner::assign(const QStringList& captions)
{
    QStringList out = captions;
    QSet<QChar> used;
    QList<qsizetype> pending;
    for (qsizetype n = 0; n < captions.size(); ++n) {
        const QChar m = mnemonicOf(captions.at(n));
        if (!m.isNull() && !used.contains(m))
            used.insert(m);
        else
            pending.append(n);
    }
    for (qsizetype n : pending) {
        QString text = withoutMarks(captions.at(n));
        const bool marked = markFirst(text, used, [&text](qsizetype i) { return i == 0 || !text.at(i - 1).isLetterOrNumber(); })
                            || markFirst(text, used, [](qsizetype) { return true; });
        (void)marked;  // an entry without a free character stays without a mnemonic
        out[n] = text;
    }
    return out;
}

void MnemonicAssigner::apply(QWidget* menuOrBar)
{
    QList<QAction*> entries;
    for (QAction* action : menuOrBar->actions()) {
        if (action->isVisible() && !action->isSeparator() && !action->text().isEmpty())
            entries.append(action);
    }
    QStringList captions;
    for (QAction* action : entries)
        captions << action->text();
    const QStringList marked = assign(captions);
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries[i]->setText(marked.at(i));
}

}  // namespace station
