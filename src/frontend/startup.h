// The start-up sequence every run goes through before reading input.
#pragma once

void startupInit();
