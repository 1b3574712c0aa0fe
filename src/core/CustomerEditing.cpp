#include "CustomerEditing.h"
