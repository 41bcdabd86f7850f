#include "ui/MnemonicAssigner.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace station {

namespace {
// The caption without mnemonic marks ("&&", a shown ampersand, stays), and
// where in it the marked character is (-1 when there is none).
QString withoutMarks(const QString& caption, qsizetype* markedAt = nullptr)
{
    QString out;
    if (markedAt)
        *markedAt = -1;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&')) {
            out += caption.at(i);
            continue;
        }
        if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
            out += QStringLiteral("&&");
            ++i;
        } else if (markedAt && *markedAt < 0 && i + 1 < caption.size() && caption.at(i + 1).isLetterOrNumber()) {
            *markedAt = out.size();
        }
    }
    return out;
}

// A character that may become the entry's mnemonic, at its place in the
// caption without marks.
struct Candidate {
    QChar key;  // lower case
    qsizetype position;
};

// The characters in the order they are wanted: the one the text marks, word
// initials, then every other letter or digit; each key once.
QList<Candidate> candidatesOf(const QString& plain, qsizetype markedAt)
{
    QList<Candidate> all;
    QSet<QChar> seen;
    auto add = [&](qsizetype i) {
        const QChar key = plain.at(i).toLower();
        if (!seen.contains(key)) {
            seen.insert(key);
            all.append({key, i});
        }
    };
    if (markedAt >= 0)
        add(markedAt);
    QList<qsizetype> initials, others;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (plain.at(i) == QLatin1Char('&')) {
            ++i;  // "&&": a shown ampersand, never a mnemonic
            continue;
        }
        if (plain.at(i).isLetterOrNumber())
            (i == 0 || !plain.at(i - 1).isLetterOrNumber() ? initials : others).append(i);
    }
    for (qsizetype i : initials)
        add(i);
    for (qsizetype i : others)
        add(i);
    return all;
}

struct Assignment {
    QList<QList<Candidate>> candidates;
    QHash<QChar, qsizetype> owner;
    QList<qsizetype> chosen;

    bool take(qsizetype n, qsizetype c)
    {
        if (owner.contains(candidates[n][c].key))
            return false;
        owner.insert(candidates[n][c].key, n);
        chosen[n] = c;
        return true;
    }

    // Gives entry n a key: a free one of its own if it has one, else one
    // whose holder can move to another key (the moves kept as short as the
    // search finds them).
    bool place(qsizetype n, QSet<QChar>& visited)
    {
        for (qsizetype c = 0; c < candidates[n].size(); ++c) {
            if (!visited.contains(candidates[n][c].key) && take(n, c))
                return true;
        }
        for (qsizetype c = 0; c < candidates[n].size(); ++c) {
            const QChar key = candidates[n][c].key;
            if (visited.contains(key))
                continue;
            visited.insert(key);
            const qsizetype holder = owner.value(key);
            if (place(holder, visited)) {
                owner.insert(key, n);
                chosen[n] = c;
                return true;
            }
        }
        return false;
    }
};
}  // namespace

QChar MnemonicAssigner::mnemonicOf(const QString& caption)
{
    qsizetype at = -1;
    const QString plain = withoutMarks(caption, &at);
    return at >= 0 ? plain.at(at).toLower() : QChar();
}

QStringList MnemonicAssigner::assign(const QStringList& captions)
{
    Assignment a;
    QStringList plain;
    QList<bool> marked;
    for (const QString& caption : captions) {
        qsizetype at = -1;
        plain << withoutMarks(caption, &at);
        marked << (at >= 0);
        a.candidates << candidatesOf(plain.last(), at);
    }
    a.chosen = QList<qsizetype>(captions.size(), -1);
    // Marks the texts bring come first; then each entry takes its most wanted
    // free key in menu order; an entry left without one may then move others
    // to a later choice of theirs.
    for (qsizetype n = 0; n < captions.size(); ++n) {
        if (marked[n])
            a.take(n, 0);
    }
    for (qsizetype n = 0; n < captions.size(); ++n) {
        for (qsizetype c = 0; a.chosen[n] < 0 && c < a.candidates[n].size(); ++c)
            a.take(n, c);
    }
    for (qsizetype n = 0; n < captions.size(); ++n) {
        if (a.chosen[n] < 0) {
            QSet<QChar> visited;
            a.place(n, visited);  // an entry without any free character stays without a mnemonic
        }
    }
    QStringList out;
    for (qsizetype n = 0; n < captions.size(); ++n) {
        QString text = plain[n];
        if (a.chosen[n] >= 0)
            text.insert(a.candidates[n][a.chosen[n]].position, QLatin1Char('&'));
        out << text;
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
