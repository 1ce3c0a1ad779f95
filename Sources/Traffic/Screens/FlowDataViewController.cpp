#include "Traffic/Screens/FlowDataViewController.h"
