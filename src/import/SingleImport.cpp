#include "SingleImport.h"
