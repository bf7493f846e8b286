#pragma once

#include <QObject>
#include <QTimer>

#include "archive/ArchiveSet.h"
#include "archive/EntryContent.h"

namespace vestrel {

class TextLinesView;

// Puts a text entry's bytes into a text view a slice at a time: the first
// slice at once, so the first screen shows without waiting for the rest,
// the others between the window's events. The bytes must stay mapped until
// the text is whole or stop() is called.
class ProgressiveText : public QObject {
public:
    ProgressiveText(TextLinesView& view, QObject* parent);

    // Shows bytes (text in encoding) from the start; an earlier text stops.
    void start(ByteSpan bytes, TextEncoding encoding);
    // Decodes what is left now (a search needs the whole text).
    void finish();
    // Forgets the bytes; what is shown stays.
    void stop();
    bool done() const { return rest_.empty(); }

private:
    void decodeNext(std::size_t bytes);

    TextLinesView& view_;
    TextDecoder decoder_{TextEncoding::Ascii};
    ByteSpan rest_;
    QTimer timer_;
};

}  // namespace vestrel
