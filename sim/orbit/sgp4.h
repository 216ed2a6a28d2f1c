// SGP4 and its deep-space extension SDP4: the orbit model two-line element
// sets are fitted to (Hoots and Roehrich, Spacetrack Report #3, 1980, as
// revised by Vallado, Crawford, Hujsak and Kelso, AIAA 2006-6753), with the
// WGS-72 constants and the 'improved' operation mode.
#ifndef ZENOTAR_SIM_ORBIT_SGP4_H_
#define ZENOTAR_SIM_ORBIT_SGP4_H_

#include "sim/orbit/sgp4_model.h"

/// Derives model from elements and checks it at epoch; SGP4_OK when usable.
Sgp4Error sgp4_init(const MeanElements& elements, Sgp4Model* model);

/// Propagates to minutes after epoch; SGP4_OK with state, or the error.
Sgp4Error sgp4_propagate(const Sgp4Model& model, double minutes, StateVector* state,
                         ResonanceCache* cache);

/// A short English description of error.
const char* sgp4_error_text(Sgp4Error error);

#endif  // ZENOTAR_SIM_ORBIT_SGP4_H_
