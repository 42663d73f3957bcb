#pragma once
// Puts the shared state the link reads and writes back to a known start for a test:
// zeroed images and system blocks, unlocked, not in handshake mode, outputs unlinked.
// Caller holds g_sendLock.

void resetLinkGlobalsForTest();
