#include "ui/access_keys.h"

#include <QSet>

namespace ui {

namespace {

constexpr QChar kMarker = u'&';

// Only ASCII digits and letters: a character such as the dotless i, which
// becomes a Latin capital only when upper-cased, is no key.
bool canBeAccessKey(QChar c) {
    if (c.unicode() > 0x7F) return false;
    const char16_t u = c.toUpper().unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z');
}

// The key of a caption that carries its own marker; "&&" is a literal
// ampersand, not a marker. A null QChar when there is none.
QChar markedKey(const QString& caption, bool& hasMarker) {
    hasMarker = false;
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != kMarker) continue;
        if (caption[i + 1] == kMarker) {
            ++i;
            continue;
        }
        hasMarker = true;
        return caption[i + 1].toUpper();
    }
    return QChar();
}

}  // namespace

QStringList withAccessKeys(const QStringList& captions) {
    QSet<QChar> taken;
    QList<bool> marked;
    for (const QString& caption : captions) {
        bool hasMarker = false;
        const QChar key = markedKey(caption, hasMarker);
        marked.append(hasMarker);
        if (!key.isNull()) taken.insert(key);
    }

    QStringList result;
    for (qsizetype item = 0; item < captions.size(); ++item) {
        QString caption = captions[item];
        if (!marked[item]) {
            for (qsizetype i = 0; i < caption.size(); ++i) {
                const QChar key = caption[i].toUpper();
                if (!canBeAccessKey(caption[i]) || taken.contains(key)) continue;
                taken.insert(key);
                caption.insert(i, kMarker);
                break;
            }
        }
        result.append(caption);
    }
    return result;
}

}  // namespace ui
