#include "UnpaidOrders.h"
