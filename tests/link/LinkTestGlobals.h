#pragma once
// Puts the shared state the link reads and writes back to a known start for a test:
// zeroed images and system blocks, unlocked, not in handshake mode, outputs unlinked.
// Caller holds g_sendLock.

void resetLinkGlobalsForTest();

// resetLinkGlobalsForTest plus the connection state: no transport, nothing open, no
// transfer or firmware update running, no device paths known, English texts.
// Takes g_sendLock.
void resetConnectionGlobalsForTest();
