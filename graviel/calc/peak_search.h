// Automatic search of the background points and the Bragg peaks of the shown pattern in the X
// range of the frame, and the background subtraction built on the background points.
//
// The search resamples the range at half its mean step through a cubic spline, takes the first
// derivative (smoothed) and the spline second derivatives (smoothed) of the resampled curve, and
// finds background points as flat local minima of slices of the range, peaks as the falls of the
// first derivative through zero that are large against the largest fall, shoulders as strong
// turns of the first derivative, then drops the peaks that do not stand out of the background and,
// for a K-alpha doublet, the K-alpha2 companions. Results go to "background.xy" and "peak.aps" in
// the working folder and to a new pattern.
#pragma once

#include "math/ksx_array.h"

namespace graviel {

struct Graviel_Job;

// The whole search; peak mode unless background_search is set.
void automatic_search(Graviel_Job& G);

// Detection steps on the curves the search prepares (1-based arrays).
void recherche_du_bruit_de_fond(Graviel_Job& G, const ksx::Array<double, 1>& X, const ksx::Array<double, 1>& Y,
                                int n_dom, const ksx::Array<double, 1>& D1, int m, int& nb_bg);
void new_recherche_de_pics(Graviel_Job& G, const ksx::Array<double, 1>& X, const ksx::Array<double, 1>& Y,
                           const ksx::Array<double, 1>& D1, const ksx::Array<double, 1>& D2, int m,
                           int& nb_peaks, int nb_bg);
void bruit_de_fond_pic(Graviel_Job& G, int nb_peaks, int nb_bg);
void verif_intensite(Graviel_Job& G, const ksx::Array<double, 1>& X, const ksx::Array<double, 1>& Y, int m,
                     int& nb_peaks);
void search_doublets(Graviel_Job& G, int& nb_peaks);

// Background points of the shown pattern, automatically or with the mouse (command 621).
void background_points_selection(Graviel_Job& G);
// The background curve from the points and the data minus it (command 622).
void remove_background_contribution(Graviel_Job& G);
// choice 1 linear, 2 spline: the background curve replaces pattern Npat.
void interpolate_background_points(Graviel_Job& G, int choice);
// The shown pattern minus the background curve, as the calculated pattern.
void data_moins_background(Graviel_Job& G);

}  // namespace graviel
