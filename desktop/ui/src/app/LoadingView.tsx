// What the window shows before the first data arrive, or when they could not be read.

const ICON = "/assets/quorvel-icon-q2YBt-Ds.png";

export function LoadingView({ error, onRetry }: { error: string; onRetry: () => void }) {
  return (
    <div className="loading" role="status">
      <img className="loading-logo" src={ICON} alt="" aria-hidden="true" />
      {error === "" ? (
        <span> Quorvel wird geladen …</span>
      ) : (
        <>
          <h1>Quorvel konnte nicht starten</h1>
          <p>{error}</p>
          <button type="button" className="button button-primary" onClick={onRetry}>
            Erneut versuchen
          </button>
        </>
      )}
    </div>
  );
}

export { ICON as productIcon };
