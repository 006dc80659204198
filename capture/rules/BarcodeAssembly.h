#pragma once

#include <QString>
#include <array>

// Assembles the characters a keyboard-style scanner types into a barcode. A carriage-return
// key-down only puts the index back to the first cell and arms the delivery, which the next
// key-up without prefix completes; the cells are emptied by clear() alone. So a barcode comes
// out right only when the buffer was cleared since the previous one: the consumer clears it
// after each barcode. Makes no allocation.
class BarcodeAssembly {
public:
    // 256 characters and the NUL that ends the longest barcode.
    static constexpr int kCells = 257;

    enum class Step {
        None,       // nothing changed that the caller acts on
        Stored,     // a character went into the buffer
        Terminated, // a carriage return: index back to 0, delivery armed
        Completed,  // the barcode is complete: text() is to be posted
    };

    // One key event of a captured keyboard. `prefixed`: the key carries an E0 or E1 prefix.
    // `character`: what the key gives when pressed (0 for none); read for unprefixed key-downs
    // only. Characters beyond the 256th before a carriage return are ignored.
    Step keyEvent(bool released, bool prefixed, char16_t character);

    // The buffer's content up to its first NUL cell.
    QString text() const;
    // Empties every cell; the index and a pending delivery are kept.
    void clear() { cells_.fill(u'\0'); }
    // Drops the scan under way altogether: empty cells, index at the first, nothing pending.
    void discard() {
        clear();
        index_ = 0;
        sendBarCode_ = false;
    }

    int index() const { return index_; }
    bool deliveryPending() const { return sendBarCode_; }

private:
    std::array<char16_t, kCells> cells_{};
    int index_ = 0;
    bool sendBarCode_ = false;
};
