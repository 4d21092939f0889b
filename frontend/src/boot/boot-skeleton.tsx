// The loading skeleton; index.html carries the same markup so the first
// paint and the router's loading view look alike.
export function BootSkeleton() {
  return (
    <div className="boot-skeleton" data-boot-skeleton="">
      <div className="boot-skeleton__card">
        <span className="boot-skeleton__badge">Orvane</span>
        <div className="boot-skeleton__bar" style={{ height: "1rem", width: "6rem" }} />
        <div className="boot-skeleton__bar" style={{ height: "2rem", width: "13rem" }} />
        <div className="boot-skeleton__bar" style={{ height: "1rem", width: "100%" }} />
        <div className="boot-skeleton__bar" style={{ height: "1rem", width: "80%" }} />
      </div>
    </div>
  );
}
