// The test-side LZW encoder now lives with the other encoders.
#pragma once

#include "FilterEncoders.h"
