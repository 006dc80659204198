#include "capture/rules/BarcodeAssembly.h"

#include <algorithm>

namespace {

constexpr char16_t kCarriageReturn = u'\r';

} // namespace

BarcodeAssembly::Step BarcodeAssembly::keyEvent(bool released, bool prefixed, char16_t character) {
    if (prefixed)
        return Step::None;
    if (released) {
        if (!sendBarCode_)
            return Step::None;
        sendBarCode_ = false;
        return Step::Completed;
    }
    if (character == kCarriageReturn) {
        index_ = 0;
        sendBarCode_ = true;
        return Step::Terminated;
    }
    // The last cell stays NUL, so the barcode always ends within the buffer.
    if (character == u'\0' || index_ >= kCells - 1)
        return Step::None;
    cells_[index_++] = character;
    return Step::Stored;
}

QString BarcodeAssembly::text() const {
    const auto end = std::find(cells_.begin(), cells_.end(), u'\0');
    return QString(reinterpret_cast<const QChar*>(cells_.data()), end - cells_.begin());
}
