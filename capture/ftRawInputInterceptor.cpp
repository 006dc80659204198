#include "ftRawInputInterceptor.h"

TftRawInputInterceptor::TftRawInputInterceptor(QObject* owner)
    : QObject(owner) {}

bool TftRawInputInterceptor::AppMsgHandler(QEvent*) {
    return false;
}

void TftRawInputInterceptor::ClearBarCode() {}
