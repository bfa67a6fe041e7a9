/*
 * Fits a plane through the 3D reference points marked for it, expresses every point in 2D
 * coordinates of that plane and hands them, with the image positions, to the projective
 * adjustment. OnInitDialog checks the arrays the caller pointed it to and runs ComputePlane.
 * ComputePlane collects the used points and lets FitPlane find the plane by an iterative
 * constrained least-squares adjustment. It then builds a horizontal and an upward axis in the
 * plane, reverses the first axis when needed to keep the photograph's handedness, stores origin
 * and axes in the active document's m_plane, and lists each point's plane coordinates and normal
 * distance. The pop-up menu switches the 2D flags, which choose the points the next dialog
 * adjusts; Weiter opens that dialog on m_x2e and m_z2e, and its acceptance also closes this one.
 */
#include "CErgebnisseEbeneDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "CErgebnisseAusgleichDlg.h"
#include "CGMatrix.h"
#include "CTesseloApp.h"
#include "CTesseloDoc.h"
#include "ChainSupport.h"
#include "QtStringLookup.h"
#include "Undefined.h"
#include "UserInterface.h"
#include "Utilities.h"
#include "controls/CListCtrlEx.h"

namespace {

// Object names of the two pop-up actions.
constexpr int kPointOn = 32777;
constexpr int kPointOff = 32778;
// FitPlane stops after pass 49 at the latest, since its loop starts at pass 1 and runs while pass
// < kMaxPasses.
constexpr int kMaxPasses = 50;
// Largest horizontal part of a unit normal that still counts as a horizontal plane.
constexpr double kHorizontal = 1e-9;

bool Finite3(const double* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

double Length(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// Writes a × b into c and returns its length, which is twice the area of the triangle on a and b.
// c must be a separate array, because the later components still read a and b after the earlier
// ones are written.
double CrossProduct(const double* a, const double* b, double* c) {
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
    return Length(c);
}

CErgebnisseEbeneDlg::CErgebnisseEbeneDlg(QWidget* parent)
    : CModalDialog(parent),
      m_ok(new QPushButton(tr("Weiter >>"), this)),
      m_list(new CListCtrlEx(this)) {
    setObjectName(QStringLiteral("144"));
    setWindowTitle(tr("Ergebnisse Berechnung der Ebene"));
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    m_list->setObjectName(QStringLiteral("1012"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumSize(520, 240);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* cancel = new QPushButton(tr("<< Zurück"), this);
    cancel->setObjectName(QStringLiteral("2"));
    auto* coordinates = new QLabel(tr("2D-Koordinaten [m]"), this);
    coordinates->setObjectName(QStringLiteral("coordinatesLabel"));
    auto* distance = new QLabel(tr("Normalabstand [cm]"), this);
    distance->setObjectName(QStringLiteral("distanceLabel"));

    auto* labels = new QHBoxLayout;
    labels->addSpacing(110);
    labels->addWidget(coordinates);
    labels->addStretch(1);
    labels->addWidget(distance);
    labels->addSpacing(60);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(labels);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    SetTabChain({m_list, m_ok, cancel});

    connect(m_list, &QWidget::customContextMenuRequested, this, &CErgebnisseEbeneDlg::OnRClickList);
    connect(m_ok, &QPushButton::clicked, this, &CErgebnisseEbeneDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns false when any caller-set array is unset or ComputePlane yields no plane, so the plane
// is computed once, before the dialog shows.
bool CErgebnisseEbeneDlg::OnInitDialog() {
    if (!m_names || !m_x || !m_y || !m_r1 || !m_r2 || !m_r3 || !m_use3D || !m_use2D) return false;
    // The list's columns are sized from its width, which it has before the dialog shows.
    m_list->resize(m_list->minimumSize());
    m_list->SetImageList(chain::PointMarkImages());
    // Column titles are tokens of one string-table text, and the widths are percentages of the
    // list's width.
    const QString headings = LoadQString(10018);
    const int widths[] = {20, 20, 20, 25, 10};
    for (int c = 0; c < 5; ++c)
        m_list->InsertColumnPercent(GetListToken(headings, c), c, widths[c]);
    m_computed = ComputePlane();
    if (!m_computed) return false;
    m_ok->setEnabled(true);
    chain::PostWorkflowStep(5);
    return true;
}

// Scales v to unit length. A zero, NaN or infinite length returns false and leaves v unchanged;
// !(length > 0) also catches NaN.
bool CErgebnisseEbeneDlg::Normalize(double* v) {
    const double length = Length(v);
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    for (int k = 0; k < 3; ++k) v[k] /= length;
    return true;
}

// Solves p − s = u·a' + v·b' + w·n, where a' and b' are the unit vectors of a and b and n is their
// unit normal, and returns w, the signed distance of p from the plane through s. Any degenerate
// axis gives UNDEFINED_VALUE and leaves u and v untouched. Example: s = 0, a = (1,0,0), b =
// (0,1,0) and p = (2,3,0.5) give u = 2 and v = 3, and the call returns 0.5.
double CErgebnisseEbeneDlg::ToPlaneCoordinates(const double* s, const double* a, const double* b,
                                               const double* p, double& u, double& v,
                                               double* foot) {
    double an[3] = {a[0], a[1], a[2]}, bn[3] = {b[0], b[1], b[2]}, n[3];
    if (!Normalize(an) || !Normalize(bn)) return UNDEFINED_VALUE;
    CrossProduct(an, bn, n);
    if (!Normalize(n)) return UNDEFINED_VALUE;
    // The matrix holds a', b' and n as columns, with CGMatrix indices starting at 1, so its
    // inverse maps p − s to (u, v, w).
    CGMatrix m(3, 3);
    for (int r = 0; r < 3; ++r) {
        m.SetAt(r + 1, 1, an[r]);
        m.SetAt(r + 1, 2, bn[r]);
        m.SetAt(r + 1, 3, n[r]);
    }
    m.Invert();
    // A zero determinant after Invert is taken as a singular basis.
    if (m.GetDeterminant() == 0.0) return UNDEFINED_VALUE;
    double x[3];
    for (int r = 0; r < 3; ++r) {
        x[r] = 0.0;
        for (int c = 0; c < 3; ++c) x[r] += m.GetAt(r + 1, c + 1) * (p[c] - s[c]);
    }
    u = x[0];
    v = x[1];
    // foot is p projected onto the plane: s + u·a' + v·b'.
    if (foot)
        for (int k = 0; k < 3; ++k) foot[k] = s[k] + u * an[k] + v * bn[k];
    return x[2];
}

// Tries every triple of points, O(n³), and keeps the one whose edge vectors give the longest cross
// product, that is the largest triangle; on equal sizes the first triple found stays. When all
// triples are collinear or the largest size is not finite, it shows the message and returns false,
// leaving i, j and k as passed.
bool CErgebnisseEbeneDlg::FindStartTriangle(const std::vector<double>& l1,
                                            const std::vector<double>& l2,
                                            const std::vector<double>& l3, int& i, int& j, int& k) {
    const int n = int(std::min({l1.size(), l2.size(), l3.size()}));
    double best = 0.0;
    for (int a = 0; a + 2 < n; ++a)
        for (int b = a + 1; b + 1 < n; ++b)
            for (int c = b + 1; c < n; ++c) {
                const double ac[3] = {l1[c] - l1[a], l2[c] - l2[a], l3[c] - l3[a]};
                const double ab[3] = {l1[b] - l1[a], l2[b] - l2[a], l3[b] - l3[a]};
                double cross[3];
                const double area = CrossProduct(ac, ab, cross);
                if (area > best) {
                    best = area;
                    i = a;
                    j = b;
                    k = c;
                }
            }
    if (best > 0.0 && std::isfinite(best)) return true;
    ui::MessageId(10020);
    return false;
}

// Averages the first min(sizes) points into s; with no points, s stays (0, 0, 0).
void CErgebnisseEbeneDlg::Centroid(const std::vector<double>& l1, const std::vector<double>& l2,
                                   const std::vector<double>& l3, double* s) {
    const size_t n = std::min({l1.size(), l2.size(), l3.size()});
    s[0] = s[1] = s[2] = 0.0;
    for (size_t i = 0; i < n; ++i) {
        s[0] += l1[i];
        s[1] += l2[i];
        s[2] += l3[i];
    }
    if (n)
        for (int k = 0; k < 3; ++k) s[k] /= double(n);
}

// Adjusts the origin s and the unit axes a and b so that every point satisfies p_i ≈ s + u_i·a +
// v_i·b in the least-squares sense, with each u_i and v_i also unknown. It starts from the
// centroid and the largest triangle. Each pass linearises around the current values, solves the
// normal equations bordered with six conditions and adds the corrections. Any singular or
// non-finite step returns false with the message.
bool CErgebnisseEbeneDlg::FitPlane(const std::vector<double>& l1, const std::vector<double>& l2,
                                   const std::vector<double>& l3, double* s, double* a, double* b) {
    int ti = 0, tj = 0, tk = 0;
    if (!FindStartTriangle(l1, l2, l3, ti, tj, tk)) return false;
    const int n = int(std::min({l1.size(), l2.size(), l3.size()}));
    auto point = [&](int i, double* p) {
        p[0] = l1[size_t(i)];
        p[1] = l2[size_t(i)];
        p[2] = l3[size_t(i)];
    };
    Centroid(l1, l2, l3, s);
    double pi[3], pj[3], pk[3], e[3], m[3];
    point(ti, pi);
    point(tj, pj);
    point(tk, pk);
    // a runs along the triangle's first edge. m is the triangle's normal, and b = a × m lies in
    // the plane perpendicular to a, so a and b start as an orthonormal pair.
    for (int c = 0; c < 3; ++c) {
        a[c] = pj[c] - pi[c];
        e[c] = pk[c] - pi[c];
    }
    // Failures past the start triangle are numeric: the plane cannot be fitted.
    auto fail = [] {
        ui::MessageId(10020);
        return false;
    };
    if (!Normalize(a) || !Normalize(e)) return fail();
    CrossProduct(a, e, m);
    if (!Normalize(m)) return fail();
    CrossProduct(a, m, b);
    if (!Normalize(b)) return fail();

    // Unknowns in column order are: 1–3 the corrections to s, 4–6 to a, 7–9 to b, then du_i and
    // dv_i at columns 2i+10 and 2i+11. Example: n = 4 gives 17 unknowns and 12 observation rows.
    std::vector<double> u(static_cast<size_t>(n)), v(static_cast<size_t>(n));
    const int unknowns = 2 * n + 9;
    double measure = 1.0;
    // Passes repeat while the relative change measure exceeds 1 %.
    for (int pass = 1; measure > 0.01 && pass < kMaxPasses; ++pass) {
        // u_i and v_i start as the projections onto the start plane; later passes keep the
        // adjusted values.
        if (pass == 1) {
            for (int i = 0; i < n; ++i) {
                double p[3];
                point(i, p);
                if (IsUndefined(
                        ToPlaneCoordinates(s, a, b, p, u[size_t(i)], v[size_t(i)], nullptr)))
                    return false;
            }
        }
        // t holds each coordinate's misclosure p − (s + u·a + v·b). Each row of l holds the
        // derivatives of s + u·a + v·b by the unknowns: 1 for s, u for a, v for b, and a and b for
        // u and v.
        CGMatrix t(3 * n, 1);
        CGMatrix l(3 * n, unknowns);
        for (int i = 0; i < n; ++i) {
            double p[3];
            point(i, p);
            for (int c = 0; c < 3; ++c) {
                const int row = 3 * i + c + 1;
                t.SetAt(row, 1, p[c] - (s[c] + u[size_t(i)] * a[c] + v[size_t(i)] * b[c]));
                l.SetAt(row, c + 1, 1.0);
                l.SetAt(row, c + 4, u[size_t(i)]);
                l.SetAt(row, c + 7, v[size_t(i)]);
                l.SetAt(row, 2 * i + 10, a[c]);
                l.SetAt(row, 2 * i + 11, b[c]);
            }
        }
        // These are linearised conditions on the corrections. Rows 1 and 2 keep a and b at unit
        // length (a·da = 0, b·db = 0). Row 3 holds the sum of da's three components at zero. Row 4
        // keeps a and b perpendicular (b·da + a·db = 0). Rows 5 and 6 let s move only along the
        // normal (a·ds = 0, b·ds = 0).
        CGMatrix conditions(6, unknowns);
        for (int c = 0; c < 3; ++c) {
            conditions.SetAt(1, c + 4, a[c]);
            conditions.SetAt(2, c + 7, b[c]);
            conditions.SetAt(3, c + 4, 1.0);
            conditions.SetAt(4, c + 4, b[c]);
            conditions.SetAt(4, c + 7, a[c]);
            conditions.SetAt(5, c + 1, a[c]);
            conditions.SetAt(6, c + 1, b[c]);
        }
        CGMatrix lt(l);
        lt.Transpose();
        CGMatrix normal;
        normal.Multiply(lt, l);
        // After bordering with the six conditions the system has unknowns + 6 rows, matching
        // rhsBordered below. A failed border or a singular result ends the fit.
        if (!normal.Border(conditions)) return fail();
        normal.Invert();
        if (normal.GetDeterminant() == 0.0) return fail();
        CGMatrix rhs;
        rhs.Multiply(lt, t);
        // The right-hand side is lᵀ·t with zeros for the six condition rows; rows of x past the
        // unknowns are never read.
        CGMatrix rhsBordered(unknowns + 6, 1);
        for (int r = 1; r <= unknowns; ++r) rhsBordered.SetAt(r, 1, rhs.GetAt(r, 1));
        CGMatrix x;
        x.Multiply(normal, rhsBordered);

        for (int c = 0; c < 3; ++c) {
            s[c] += x.GetAt(c + 1, 1);
            a[c] += x.GetAt(c + 4, 1);
            b[c] += x.GetAt(c + 7, 1);
        }
        for (int i = 0; i < n; ++i) {
            u[size_t(i)] += x.GetAt(2 * i + 10, 1);
            v[size_t(i)] += x.GetAt(2 * i + 11, 1);
        }
        // A non-finite s, a or b means the adjustment has diverged, so it is reported and the fit
        // ends.
        if (!Finite3(s) || !Finite3(a) || !Finite3(b)) return fail();

        // The measure compares the squared residual of the linear model, |l·x − t|², with the
        // squared misclosure |t|², as |sumR − sumT| / sumR. Example: sumT = 1.00 and sumR = 0.995
        // give 0.005, which ends the loop. A sumR below 1e-15 counts as 0.
        CGMatrix xs(unknowns, 1);
        for (int r = 1; r <= unknowns; ++r) xs.SetAt(r, 1, x.GetAt(r, 1));
        CGMatrix residuals;
        residuals.Multiply(l, xs);
        residuals -= t;
        double sumR = 0.0, sumT = 0.0;
        for (int r = 1; r <= 3 * n; ++r) {
            sumR += residuals.GetAt(r, 1) * residuals.GetAt(r, 1);
            sumT += t.GetAt(r, 1) * t.GetAt(r, 1);
        }
        if (!std::isfinite(sumR) || !std::isfinite(sumT)) return fail();
        measure = sumR < 1e-15 ? 0.0 : std::fabs(sumR - sumT) / sumR;
    }
    return true;
}

// Returns 1 after filling the list and the document's plane, and 0 after reporting why not. Only
// points with use3D == 1 define the plane, but every point is projected and listed.
int CErgebnisseEbeneDlg::ComputePlane() {
    std::vector<double> l1, l2, l3;
    const size_t n = std::min({size_t(m_names->size()), m_x->size(), m_y->size(), m_r1->size(),
                               m_r2->size(), m_r3->size(), m_use3D->size(), m_use2D->size()});
    for (size_t i = 0; i < n; ++i) {
        // Coordinates are taken in the order (R2, R1, R3) here and swapped back when stored. R3 is
        // the vertical, as the up vector (0, 0, 1) below shows.
        if ((*m_use3D)[i] != 1) continue;
        l1.push_back((*m_r2)[i]);
        l2.push_back((*m_r1)[i]);
        l3.push_back((*m_r3)[i]);
    }
    // Fewer than three points cannot define a plane; in that case the list keeps its rows.
    if (l1.size() < 3) {
        ui::MessageId(10019);
        return 0;
    }
    m_list->DeleteAllItems();
    double s[3], a[3], b[3];
    if (!FitPlane(l1, l2, l3, s, a, b)) return 0;

    double normal[3], axisA[3], axisB[3];
    const double normalLength = CrossProduct(a, b, normal);
    // A normal that is vertical up to rounding noise is horizontal: the noise would otherwise
    // choose the plane's axes.
    if (std::hypot(normal[0], normal[1]) > kHorizontal * normalLength) {
        // For a tilted plane, axisA = normal × up is horizontal and lies in the plane, and axisB =
        // axisA × normal rises within it. Example: normal (1, 0, 1) gives axisA (0, −1, 0) and
        // axisB (−1, 0, 1)/√2 after normalising.
        const double up[3] = {0.0, 0.0, 1.0};
        CrossProduct(normal, up, axisA);
        const bool okA = Normalize(axisA);
        CrossProduct(axisA, normal, axisB);
        if (!okA || !Normalize(axisB)) {
            ui::MessageId(10020);
            return 0;
        }
    } else {
        // A horizontal plane takes fixed axes: R1 for A and R2 for B, in the (R2, R1, R3) order
        // used here.
        axisA[0] = 0.0, axisA[1] = 1.0, axisA[2] = 0.0;
        axisB[0] = 1.0, axisB[1] = 0.0, axisB[2] = 0.0;
    }

    // The axes above turn with the order the points were measured in, and a horizontal plane
    // always shows east on the left. Reversing A (B stays upwards) gives the target the
    // photograph's handedness, so that it never shows the object mirrored.
    if (MirroredAgainstImage(s, axisA, axisB))
        for (double& c : axisA) c = -c;

    // The plane is stored in the active document; without one, ComputePlane returns 0 before any
    // row is filled.
    CTesseloDoc* doc = GetActiveDocument();
    if (!doc) return 0;
    const double* vectors[3] = {s, axisA, axisB};
    // m_plane holds the origin, axis A and axis B as three triples in (R1, R2, R3) order, so each
    // triple swaps its first two components back.
    for (int k = 0; k < 3; ++k) {
        doc->m_plane[3 * k] = vectors[k][1];
        doc->m_plane[3 * k + 1] = vectors[k][0];
        doc->m_plane[3 * k + 2] = vectors[k][2];
    }

    // The arrays are sized for all n points, so their indices match the names, image arrays and
    // flags the next dialog receives with them.
    m_x2e.assign(n, 0.0);
    m_z2e.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const double p[3] = {(*m_r2)[i], (*m_r1)[i], (*m_r3)[i]};
        double u = 0.0, v = 0.0;
        const double w = ToPlaneCoordinates(s, axisA, axisB, p, u, v, nullptr);
        if (IsUndefined(w) || !std::isfinite(u) || !std::isfinite(v)) {
            ui::MessageId(10020);
            return 0;
        }
        // X2e is −u, the sign MirroredAgainstImage tested, and Z2e is v. The normal distance w is
        // shown in centimetres: for example, w = 0.0123 shows as 1.23 with two decimals.
        m_x2e[i] = -u;
        m_z2e[i] = v;
        const int row = int(i);
        // The mark in the first column shows the 2D flag, which the pop-up menu switches; the last
        // column marks the points that defined the plane.
        m_list->SetItemTextEx(m_names->at(row), row, 0, false, (*m_use2D)[i] ? 1 : 0);
        m_list->SetItemTextEx(chain::FormatNumber("-9.%if", doc->m_decimals, -u), row, 1);
        m_list->SetItemTextEx(chain::FormatNumber("-9.%if", doc->m_decimals, v), row, 2);
        m_list->SetItemTextEx(chain::FormatNumber("-9.%if", doc->m_decimals, w * 100.0), row, 3);
        m_list->SetItemTextEx((*m_use3D)[i] == 1 ? tr("JA") : QString(), row, 4);
    }
    return 1;
}

bool CErgebnisseEbeneDlg::MirroredAgainstImage(const double* s, const double* a,
                                               const double* b) const {
    // The sign of the determinant of the cross-covariance between the image points (x, -y) and
    // their plane coordinates (X2e, Z2e) = (-u, v) is that of a least-squares affine mapping
    // between them: negative when one runs clockwise where the other runs counter-clockwise.
    std::vector<double> px, py, qx, qy;
    // Projects each plane point with the candidate axes and pairs it with its image point. Returns
    // false when a projection fails or the determinant is not negative. Example: if the plane
    // coordinates equal the image points with x mirrored, then m11 < 0 and m22 > 0, so the
    // determinant is negative and axis A is reversed, which flips the sign of X2e.
    const size_t n = std::min(
        {m_x->size(), m_y->size(), m_r1->size(), m_r2->size(), m_r3->size(), m_use3D->size()});
    for (size_t i = 0; i < n; ++i) {
        if ((*m_use3D)[i] != 1) continue;
        const double p[3] = {(*m_r2)[i], (*m_r1)[i], (*m_r3)[i]};
        double u = 0.0, v = 0.0;
        if (IsUndefined(ToPlaneCoordinates(s, a, b, p, u, v, nullptr))) return false;
        px.push_back((*m_x)[i]);
        py.push_back(-(*m_y)[i]);
        qx.push_back(-u);
        qy.push_back(v);
    }
    const auto mean = [](const std::vector<double>& values) {
        double sum = 0.0;
        for (double value : values) sum += value;
        return values.empty() ? 0.0 : sum / double(values.size());
    };
    const double mpx = mean(px), mpy = mean(py), mqx = mean(qx), mqy = mean(qy);
    double m11 = 0.0, m12 = 0.0, m21 = 0.0, m22 = 0.0;
    for (size_t i = 0; i < px.size(); ++i) {
        m11 += (px[i] - mpx) * (qx[i] - mqx);
        m12 += (px[i] - mpx) * (qy[i] - mqy);
        m21 += (py[i] - mpy) * (qx[i] - mqx);
        m22 += (py[i] - mpy) * (qy[i] - mqy);
    }
    // Image points without extent (never measured) leave the determinant 0: nothing to follow.
    return m11 * m22 - m12 * m21 < 0.0;
}

// The menu opens only when the right-click lands on the selected row, so its commands act on the
// row shown as selected.
void CErgebnisseEbeneDlg::OnRClickList(const QPoint& position) {
    const int row = m_list->GetFirstSelected();
    if (row < 0) return;
    const QTableWidgetItem* item = m_list->itemAt(position);
    if (!item || item->row() != row) return;
    ShowPopup(m_list->viewport()->mapToGlobal(position));
}

void CErgebnisseEbeneDlg::ShowPopup(const QPoint& globalPosition) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("146"));
    QAction* on = menu.addAction(tr("Ein"));
    on->setObjectName(QString::number(kPointOn));
    QAction* off = menu.addAction(tr("Aus"));
    off->setObjectName(QString::number(kPointOff));
    connect(on, &QAction::triggered, this, &CErgebnisseEbeneDlg::OnPointOn);
    connect(off, &QAction::triggered, this, &CErgebnisseEbeneDlg::OnPointOff);
    menu.exec(globalPosition);
}

// Changes the selected row's mark and its 2D flag together; rows past the flag array are ignored.
// These flags are the m_use that the adjustment dialog receives.
void CErgebnisseEbeneDlg::SetFlag(int value) {
    const int row = m_list->GetFirstSelected();
    if (row < 0 || size_t(row) >= m_use2D->size()) return;
    m_list->SetItemImage(row, value);
    (*m_use2D)[size_t(row)] = value;
}

void CErgebnisseEbeneDlg::OnPointOn() { SetFlag(1); }

void CErgebnisseEbeneDlg::OnPointOff() { SetFlag(0); }

// The adjustment dialog reads this dialog's arrays through pointers and runs modally while they
// exist. If it is cancelled, this dialog stays open and repeats its workflow step; if it is
// accepted, this dialog is accepted too.
void CErgebnisseEbeneDlg::OnOK() {
    CErgebnisseAusgleichDlg dialog(this);
    dialog.m_names = m_names;
    dialog.m_imageX = m_x;
    dialog.m_imageY = m_y;
    dialog.m_refX = &m_x2e;
    dialog.m_refY = &m_z2e;
    dialog.m_use = m_use2D;
    dialog.m_activeValue = 1;
    dialog.m_distortion = m_distortion;
    if (dialog.DoModal() != QDialog::Accepted) {
        chain::PostWorkflowStep(5);
        return;
    }
    accept();
}
