#pragma once
// The QR code a pub's screen shows beside the table: the address a player opens on a phone to
// play and to see the table, drawn here as an SVG element to put inside the page, so the screen
// loads no picture from anywhere. Any thread may call.

#include <string>

// An <svg> element of the text's QR code (error correction M, a quiet zone of four modules, dark
// on light whatever the page's colours); empty when the text is too long for any QR code.
std::string JoinCodeSvg(const std::string& text);
