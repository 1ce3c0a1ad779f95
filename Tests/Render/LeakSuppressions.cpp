#include "Render/LeakSuppressions.h"
