#include "testing/player/step_file.h"
