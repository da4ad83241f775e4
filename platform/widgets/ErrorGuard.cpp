// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "ErrorGuard.h"

#include <new>

#include "MessageDialogs.h"
#include "PlatformError.h"

void ShowException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const PlatformError& e) {
        ShowErrorBox(e);
    } catch (const std::bad_alloc&) {
        ShowErrorBox("Out of memory");
    } catch (const std::exception& e) {
        // Messages of the standard library are ASCII, which Windows-1251 spells as it is.
        ShowErrorBox(e.what());
    } catch (...) {
        ShowErrorBox("Unknown error");
    }
}
